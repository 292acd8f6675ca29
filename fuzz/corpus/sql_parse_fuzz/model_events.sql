with events as (
    select * from __source('tracking', 'events')
),

flattened as (
    select
        e.payload:event_id::varchar as event_id,
        e.payload:user.id::number as user_id,
        e.payload:"Context".page.url::string as page_url,
        e.payload:items[0].sku::string as first_sku,
        f.value:sku::string as sku,
        f.index as item_position,
        to_timestamp_ntz(e.payload:ts::number / 1000) as event_at,
        e.payload -> 'meta' ->> 'source' as meta_source
    from events as e,
        lateral flatten(input => e.payload:items, outer => true) as f
    where e.payload:type::string in ('page_view', 'add_to_cart', 'purchase')
)

select * from flattened
