WITH
raw_refunds AS (
  SELECT * FROM __source('sfdc', 'refunds')
),
renamed_refunds AS (
  SELECT
    refund_id,
    order_id,
    refunded_amount
  FROM raw_refunds
)
SELECT refund_id, order_id, refunded_amount
FROM renamed_refunds
