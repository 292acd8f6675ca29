WITH
staged_customers AS (
  SELECT * FROM __ref('sales__stg__customers__shopify')
),
deduplicated_customers AS (
  SELECT
    customer_id,
    LOWER(email) AS email,
    signed_up_at,
    ROW_NUMBER() OVER (PARTITION BY customer_id ORDER BY signed_up_at DESC) AS recency_rank
  FROM staged_customers
),
current_customers AS (
  SELECT customer_id, email, signed_up_at
  FROM deduplicated_customers
  WHERE recency_rank = 1
)
SELECT customer_id, email, signed_up_at
FROM current_customers
