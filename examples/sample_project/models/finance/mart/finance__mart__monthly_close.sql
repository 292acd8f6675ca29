WITH
staged_payments AS (
  SELECT * FROM __ref('finance__stg__payments__stripe')
),
monthly_payments AS (
  SELECT DATE_TRUNC('month', paid_at) AS close_month, SUM(paid_amount) AS collected
  FROM staged_payments
  GROUP BY DATE_TRUNC('month', paid_at)
)
SELECT close_month, collected
FROM monthly_payments
