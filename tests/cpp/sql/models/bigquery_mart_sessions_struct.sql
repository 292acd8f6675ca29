with sessions as (
    select * from __ref('stg_sessions')
),

session_pages as (
    select
        session_id,
        array(
            select as struct p.url as url, p.seen_at
            from unnest(pages) as p
            order by p.seen_at
        ) as ordered_pages,
        struct(user_id as id, country as country_code) as visitor,
        timestamp_add(started_at, interval duration_seconds second) as ended_at,
        timestamp_sub(started_at, interval cast(offset_minutes as int64) minute) as local_start
    from sessions
),

first_pages as (
    select
        session_id,
        visitor.id as user_id,
        (select as value url from unnest(ordered_pages) with offset as position where position = 0) as landing_url,
        ended_at,
        local_start
    from session_pages
)

select * from first_pages
