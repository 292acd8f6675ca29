// Shipments per carrier and day, with the carrier's published limits.
with shipments as (
    select * from __ref('stg_shipments')
),

carrier_limits as (
    // one row per carrier, kept inline until the seed lands
    select * from values
        ('dhl', 0x1F, 1_000_000),
        ('ups', 0x2A, 2_500_000)
        as limits(carrier, window, limit)
),

enriched as (
    select
        s.shipment_id,
        s.carrier,
        s.window,
        s.end::date as delivered_on,
        extract('dayofweekiso', s.shipped_at) as shipped_weekday,
        l.window as carrier_window,
        l.limit as carrier_limit,
        regexp_replace(s.note, '\\s+', ' ') as note_clean,
        'customer\'s note' as note_label
    from shipments as s
    left join carrier_limits as l
        on l.carrier = s.carrier
    where s.offset >= 0
)

select
    carrier,
    delivered_on,
    count(*) as shipments,
    sum(iff(shipped_weekday > 5, 1, 0)) as weekend_shipments,
    max(carrier_limit) as carrier_limit
from enriched
group by carrier, delivered_on
qualify row_number() over (partition by carrier order by delivered_on desc) <= 30
