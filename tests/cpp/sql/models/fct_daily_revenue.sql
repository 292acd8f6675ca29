with orders as (
    select * from __ref('stg_orders')
),

daily as (
    select
        date_trunc('day', ordered_at)::date as order_date,
        status,
        sum(amount) as revenue,
        count(*) as orders
    from orders
    group by all
),

windowed as (
    select
        order_date,
        status,
        revenue,
        orders,
        sum(revenue) over (
            partition by status
            order by order_date
            rows between 6 preceding and current row
        ) as revenue_7d,
        lag(revenue, 7) ignore nulls over (partition by status order by order_date) as revenue_prev_week,
        row_number() over w as day_rank,
        first_value(revenue) over (w range between unbounded preceding and unbounded following) as first_revenue
    from daily
    window w as (partition by status order by order_date)
),

latest as (
    select *
    from windowed
    qualify row_number() over (partition by status order by order_date desc) <= 30
)

select
    order_date,
    status,
    revenue,
    revenue_7d,
    revenue / nullif(revenue_prev_week, 0) - 1 as week_over_week,
    extract(dow from order_date) as day_of_week
from latest
order by order_date desc, status
