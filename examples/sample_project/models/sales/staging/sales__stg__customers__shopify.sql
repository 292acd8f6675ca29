WITH
raw_customers AS (
  SELECT * FROM __source('shopify', 'customers')
),
renamed_customers AS (
  SELECT
    id AS customer_id,
    email,
    created_at AS signed_up_at
  FROM raw_customers
)
SELECT customer_id, email, signed_up_at
FROM renamed_customers
