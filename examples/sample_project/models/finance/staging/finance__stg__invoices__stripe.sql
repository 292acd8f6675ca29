WITH
raw_invoices AS (
  SELECT * FROM __source('stripe', 'invoices')
),
renamed_invoices AS (
  SELECT
    id AS invoice_id,
    customer AS customer_id,
    amount_due,
    due_date,
    status
  FROM raw_invoices
)
SELECT invoice_id, customer_id, amount_due, due_date, status
FROM renamed_invoices
