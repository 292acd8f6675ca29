with snapshots as (
    select * from __ref('stg_inventory')
),

movements as (
    select * from __ref('stg_stock_movements')
),

calendar as (
    select
        d::date as day
    from unnest(generate_series(date '2024-01-01', current_date, interval '1 day')) as t(d)
),

as_of as (
    select
        c.day,
        s.warehouse_id,
        s.product_id,
        s.quantity
    from calendar as c
    asof join snapshots as s
        match_condition (c.day >= s.snapshot_date)
        on true
),

netted as (
    select
        a.day,
        a.warehouse_id,
        a.product_id,
        a.quantity + coalesce(sum(m.delta), 0) as quantity_on_hand,
        greatest(a.quantity, 0) as floor_quantity
    from as_of as a
    left join movements as m
        on m.product_id = a.product_id
        and m.warehouse_id = a.warehouse_id
        and m.moved_at::date = a.day
    group by a.day, a.warehouse_id, a.product_id, a.quantity
),

ranked as (
    select
        n.*,
        rank() over (partition by day order by quantity_on_hand desc) as stock_rank,
        ntile(4) over (partition by day order by quantity_on_hand) as quartile
    from netted as n
    where quantity_on_hand is distinct from 0
)

select
    day,
    warehouse_id,
    product_id,
    quantity_on_hand,
    stock_rank,
    quartile
from ranked
union all by name
select
    current_date as day,
    warehouse_id,
    product_id,
    0 as quantity_on_hand,
    null as stock_rank,
    null as quartile
from __ref('new_warehouses')
