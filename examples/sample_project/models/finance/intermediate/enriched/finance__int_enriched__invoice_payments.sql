WITH
clean_invoices AS (
  SELECT * FROM __ref('finance__int_clean__invoices')
),
clean_payments AS (
  SELECT * FROM __ref('finance__int_clean__payments')
),
invoice_balances AS (
  SELECT
    i.invoice_id,
    i.customer_id,
    i.due_date,
    i.amount_due - COALESCE(p.paid_amount, 0) AS balance
  FROM clean_invoices AS i
  LEFT JOIN clean_payments AS p USING (invoice_id)
)
SELECT invoice_id, customer_id, due_date, balance
FROM invoice_balances
