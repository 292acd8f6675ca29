WITH
raw_payments AS (
  SELECT * FROM __source('stripe', 'charges')
),
-- captured charges only; refunds arrive in their own feed
renamed_payments AS (
  SELECT
    id AS payment_id,
    invoice AS invoice_id,
    amount AS paid_amount,
    created AS paid_at
  FROM raw_payments
  WHERE captured
)
SELECT payment_id, invoice_id, paid_amount, paid_at
FROM renamed_payments
