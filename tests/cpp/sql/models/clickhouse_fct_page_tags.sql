-- Daily tag views per site: events unfolded by their tags, deduplicated sessions, and a gap-free
-- calendar of days per site.
with events as (
    select * from __ref('stg_page_events') final
),

sessions as (
    select * from __ref('stg_sessions') as s final
),

tagged as (
    select
        e.site_id,
        e.session_id,
        toDate(e.viewed_at) as view_date,
        tag,
        position
    from events as e
    array join e.tags as tag, arrayEnumerate(e.tags) as position
    prewhere e.viewed_at >= toDateTime('2024-01-01 00:00:00')
    where e.is_bot = 0
),

tagged_sessions as (
    select
        t.site_id,
        t.view_date,
        t.tag,
        t.position,
        s.device
    from tagged as t
    global any left join sessions as s
        on s.session_id = t.session_id
    left array join s.experiments as experiment
),

first_tags as (
    select *
    from tagged_sessions
    order by site_id, view_date, position
    limit 3 by site_id, view_date
),

daily as (
    select
        site_id,
        view_date,
        count() as tag_views,
        uniqExact(tag) as distinct_tags
    from first_tags
    group by site_id, view_date
    order by site_id, view_date with fill
        from toDate('2024-01-01') to today() step 1
    interpolate (distinct_tags as distinct_tags)
)

select
    site_id,
    view_date,
    tag_views,
    distinct_tags
from daily
settings max_threads = 8, join_use_nulls = 1
