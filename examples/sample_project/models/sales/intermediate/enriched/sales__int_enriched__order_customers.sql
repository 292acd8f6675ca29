WITH
clean_orders AS (
  SELECT * FROM __ref('sales__int_clean__orders')
),
clean_customers AS (
  SELECT * FROM __ref('sales__int_clean__customers')
),
orders_with_customers AS (
  SELECT
    o.order_id,
    o.ordered_at,
    o.booked_amount,
    c.customer_id,
    c.email
  FROM clean_orders AS o
  JOIN clean_customers AS c ON o.customer_id = c.customer_id
)
SELECT order_id, ordered_at, booked_amount, customer_id, email
FROM orders_with_customers
