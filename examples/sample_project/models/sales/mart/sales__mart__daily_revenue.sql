WITH
order_customers AS (
  SELECT * FROM __ref('sales__int_enriched__order_customers')
),
large_orders AS (
  SELECT
    CAST(ordered_at AS DATE) AS order_date,
    booked_amount
  FROM order_customers
  WHERE booked_amount > 500
),
daily_revenue AS (
  SELECT order_date, SUM(booked_amount) AS revenue, COUNT(*) AS order_count
  FROM large_orders
  GROUP BY order_date
)
SELECT order_date, revenue, order_count
FROM daily_revenue
