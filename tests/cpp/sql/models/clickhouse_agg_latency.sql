with requests as (
    select * from __ref('stg_requests')
),

latencies as (
    select
        service,
        toStartOfHour(requested_at) as hour,
        quantiles(0.5, 0.9, 0.99)(duration_ms) as duration_quantiles,
        quantileIf(0.95)(duration_ms, status >= 500) as error_p95,
        CAST(count(), 'UInt64') as requests,
        (service, region) as service_key
    from requests
    where has([200, 201, 204], status) or status in (500, 503)
    group by service, hour, region
)

select
    service,
    hour,
    duration_quantiles[1] as p50,
    duration_quantiles[2] as p90,
    service_key.2 as region,
    error_p95,
    requests
from latencies
order by service, hour
