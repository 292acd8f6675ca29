with products as (
    select * from __source('catalog', 'products')
),

prices as (
    select * from __ref('stg_prices')
),

current_prices as (
    select
        product_id,
        price,
        valid_from
    from prices
    where valid_to is null or valid_to > current_timestamp
    qualify row_number() over (partition by product_id order by valid_from desc nulls last) = 1
),

final as (
    select
        p.product_id,
        p.name,
        p.category,
        p.tags[1] as primary_tag,
        array_length(p.tags, 1) as tag_count,
        split_part(p.sku, '-', 1) as sku_prefix,
        regexp_replace(p.name, '\s+', ' ', 'g') as clean_name,
        cp.price,
        cp.price * 1.2 as price_with_vat,
        round(cp.price::numeric, 2) as price_rounded,
        p.attributes['color'] as color,
        p.launched_on between date '2020-01-01' and date '2023-12-31' as launched_recently,
        p.category = any (array['shoes', 'bags']) as is_accessory,
        concat_ws(' / ', p.category, p.subcategory) as category_path,
        coalesce(p.discontinued, false) is not true as is_active
    from products as p
    left join current_prices as cp on p.product_id = cp.product_id
    where p.name not ilike '%test%'
      and p.status <> 'draft'
)

select * from final
