with customers as (
    select * from __ref('stg_customers')
),

emails as (
    select
        customer_id,
        lower(email) as email,
        email ~* '^[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,}$' as is_valid_email,
        email !~ '@example\.(com|org)$' as is_real_domain,
        phone ~ '^\+?[0-9 ]+$' as has_phone,
        name !~* 'test' as is_not_test
    from customers
),

windows as (
    select
        customer_id,
        signup_at,
        signup_at + interval '30 days' as trial_end,
        minus,
        "window"
    from customers
    where end is null or end > now()
)

select
    e.customer_id,
    e.is_valid_email and e.is_real_domain as contactable,
    w.trial_end,
    w.minus as balance_delta
from emails as e
join windows as w using (customer_id)
where e.is_not_test
