/* Sessions: a new session starts after 30 minutes of inactivity. */
with events as (
    select * from __ref('stg_events')
),

marked as (
    select
        user_id,
        event_id,
        event_at,
        iff(
            datediff('minute', lag(event_at) over (partition by user_id order by event_at), event_at) > 30
            or lag(event_at) over (partition by user_id order by event_at) is null,
            1,
            0
        ) as is_new_session
    from events
),

sessionized as (
    select
        *,
        sum(is_new_session) over (partition by user_id order by event_at rows unbounded preceding) as session_number
    from marked
),

sessions as (
    select
        user_id,
        session_number,
        md5(user_id::varchar || '-' || session_number::varchar) as session_id,
        min(event_at) as started_at,
        max(event_at) as ended_at,
        count(*) as event_count,
        listagg(distinct event_id, ',') within group (order by event_id) as event_ids,
        bool_or(event_id like 'purchase%') as converted
    from sessionized
    group by 1, 2
    having count(*) > 0
)

select
    s.*,
    u.country,
    timestampdiff(second, s.started_at, s.ended_at) as duration_seconds
from sessions as s
inner join __ref('dim_users') as u using (user_id)
where s.started_at >= '2024-01-01'::timestamp
    and u.country not in ('XX', 'ZZ')
    and not exists (select 1 from __ref('blocked_users') b where b.user_id = s.user_id)
