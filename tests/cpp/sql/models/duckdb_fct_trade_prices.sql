with trades as (
    select * from __ref('stg_trades')
),

quotes as (
    select * from __ref('stg_quotes')
),

priced as (
    select
        t.trade_id,
        t.symbol,
        t.traded_at,
        q.price as quoted_price,
        t.price - q.price as slippage
    from trades as t
    asof left join quotes as q
        on t.symbol = q.symbol and t.traded_at >= q.quoted_at
),

matched as (
    select
        p.*,
        q.price as next_price
    from priced as p
    asof inner join quotes as q
        on p.symbol = q.symbol and p.traded_at <= q.quoted_at
)

select
    symbol,
    date_trunc('day', traded_at) as trade_day,
    avg(slippage) as avg_slippage,
    count(*) filter (where next_price > quoted_price) as upticks
from matched
group by all
