-- Staging: one row per order, typed and renamed from the raw feed.
with source as (
    select * from __source('shop', 'raw_orders')
),

renamed as (
    select
        id::bigint as order_id,
        customer_id::bigint as customer_id,
        cast(ordered_at as timestamp) as ordered_at,
        lower(trim(status)) as status,
        try_cast(amount_cents as numeric(18, 2)) / 100.0 as amount,
        nullif(coupon_code, '') as coupon_code,
        _loaded_at
    from source
    where id is not null
)

select * from renamed
