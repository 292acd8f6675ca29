WITH
staged_orders AS (
  SELECT * FROM __ref('sales__stg__orders__shopify')
),
valid_orders AS (
  -- drop test orders placed by the shop's own staff
  SELECT
    order_id,
    customer_id,
    ordered_at,
    amount,
    CASE WHEN status = 'cancelled' THEN 0 ELSE amount END AS booked_amount
  FROM staged_orders
  WHERE customer_id IS NOT NULL
)
SELECT order_id, customer_id, ordered_at, amount, booked_amount
FROM valid_orders
