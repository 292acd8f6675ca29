WITH
raw_orders AS (
  SELECT * FROM __source('shopify', 'orders')
),
renamed_orders AS (
  -- one row per order as the shop reports it
  SELECT
    id AS order_id,
    customer_id,
    created_at AS ordered_at,
    total_price AS amount,
    status
  FROM raw_orders
)
SELECT order_id, customer_id, ordered_at, amount, status
FROM renamed_orders
