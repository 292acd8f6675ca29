WITH
staged_invoices AS (
  SELECT * FROM __ref('finance__stg__invoices__stripe')
),
tmp AS (
  SELECT invoice_id, customer_id, amount_due, due_date, status
  FROM staged_invoices
  WHERE amount_due >= 0
),
open_invoices AS (
  SELECT invoice_id, customer_id, amount_due, due_date
  FROM tmp
  WHERE status = 'open'
)
SELECT invoice_id, customer_id, amount_due, due_date
FROM open_invoices
