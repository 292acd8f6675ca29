WITH
raw_periods AS (
  SELECT * FROM __source('stripe', 'billing_periods')
),
months AS (
  SELECT DISTINCT period_start AS month_start
  FROM raw_periods
)
SELECT month_start
FROM months
