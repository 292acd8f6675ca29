WITH
order_customers AS (
  SELECT * FROM __ref('sales__int_enriched__order_customers')
),
reporting_months AS (
  SELECT * FROM __ref('finance__stg__calendar__stripe')
),
customer_months AS (
  SELECT DISTINCT o.customer_id, m.month_start
  FROM order_customers AS o
  CROSS JOIN reporting_months AS m
),
customer_ltv AS (
  SELECT
    cm.customer_id,
    cm.month_start,
    SUM(o.booked_amount) AS lifetime_value
  FROM customer_months AS cm
  LEFT JOIN order_customers AS o
    ON o.customer_id = cm.customer_id AND o.ordered_at < cm.month_start
  GROUP BY cm.customer_id, cm.month_start
)
SELECT customer_id, month_start, lifetime_value
FROM customer_ltv
