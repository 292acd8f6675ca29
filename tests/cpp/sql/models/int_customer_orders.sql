with orders as (
    select * from __ref('stg_orders')
),

customers as (
    select * from __ref('stg_customers')
),

order_stats as (
    select
        customer_id,
        count(*) as order_count,
        count(distinct date_trunc('month', ordered_at)) as active_months,
        sum(amount) filter (where status = 'completed') as completed_revenue,
        min(ordered_at) as first_order_at,
        max(ordered_at) as last_order_at,
        array_agg(order_id order by ordered_at desc) as order_ids,
        percentile_cont(0.5) within group (order by amount) as median_amount
    from orders
    group by customer_id
),

joined as (
    select
        c.customer_id,
        c."First Name" as first_name,
        coalesce(s.order_count, 0) as order_count,
        case
            when s.order_count is null then 'prospect'
            when s.order_count = 1 then 'new'
            when s.last_order_at < current_date - interval '90' day then 'lapsed'
            else 'active'
        end as lifecycle_stage,
        s.completed_revenue,
        s.median_amount,
        datediff('day', s.first_order_at, s.last_order_at) as tenure_days
    from customers as c
    left join order_stats as s
        on c.customer_id = s.customer_id
)

select * from joined
