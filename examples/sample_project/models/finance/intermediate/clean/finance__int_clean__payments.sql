WITH
staged_payments AS (
  SELECT * FROM __ref('finance__stg__payments__stripe')
),
settled_payments AS (
  SELECT invoice_id, SUM(paid_amount) AS paid_amount, MAX(paid_at) AS last_paid_at
  FROM staged_payments
  GROUP BY invoice_id
)
SELECT invoice_id, paid_amount, last_paid_at
FROM settled_payments
