with revenue as (
    select * from __ref('fct_daily_revenue')
),

monthly as (
    select
        to_char(order_date, 'YYYY-MM') as month,
        status,
        revenue
    from revenue
    where order_date >= dateadd(month, -12, current_date)
),

pivoted as (
    select *
    from monthly
        pivot (sum(revenue) for status in ('completed' as completed, 'returned' as returned, 'cancelled'))
        as p (month, completed, returned, cancelled)
),

unpivoted as (
    select month, metric, value
    from pivoted
        unpivot (value for metric in (completed, returned))
)

select * from unpivoted
