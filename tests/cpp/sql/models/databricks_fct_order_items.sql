with orders as (
    select * from __ref('stg_orders')
),

items as (
    select
        o.order_id,
        o.ordered_at,
        item.sku,
        item.quantity,
        pos as line_number
    from orders as o
    lateral view posexplode(o.line_items) exploded as pos, item
),

tags as (
    select
        i.order_id,
        tag
    from items as i
    lateral view outer explode(split(i.sku, '-')) sku_parts as tag
)

select
    i.order_id,
    i.line_number,
    i.sku,
    i.quantity,
    collect_set(t.tag) as sku_tags
from items as i
left join tags as t on t.order_id = i.order_id
group by i.order_id, i.line_number, i.sku, i.quantity
