WITH
invoice_payments AS (
  SELECT * FROM __ref('finance__int_enriched__invoice_payments')
),
receivables AS (
  SELECT
    invoice_id,
    customer_id,
    balance,
    CASE WHEN due_date < CURRENT_DATE THEN 'yes' ELSE 'no' END AS is_overdue
  FROM invoice_payments
  WHERE balance <> 0
)
SELECT invoice_id, customer_id, balance, is_overdue
FROM receivables
