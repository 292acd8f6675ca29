-- Orders per customer on SQL Server: bracket-quoted names throughout, as the warehouse's
-- own views spell them.
with [orders] as (
    select * from __ref('stg_orders')
),

[customers] as (
    select
        c.[customer id],
        c.[Customer Name] as [customer name],
        isnull(c.[region], N'unknown') as [region]
    from __ref('stg_customers') as c
    where c.[is deleted] = 0
),

[order lines] as (
    select
        o.[order id],
        o.[customer id],
        cast(o.[ordered at] as date) as [order date],
        o.[quantity] * o.[unit price] as [line amount],
        case
            when o.[status] in (N'shipped', N'delivered') then 1
            else 0
        end as [is fulfilled]
    from [orders] as o
    where o.[ordered at] >= dateadd(day, -90, getdate())
),

[latest order] as (
    select top (1) with ties
        l.[customer id],
        l.[order id] [latest order id],
        l.[order date]
    from [order lines] as l
    order by row_number() over (partition by l.[customer id] order by l.[order date] desc)
),

[per customer] as (
    select
        l.[customer id],
        count_big(*) as [order lines],
        sum(l.[line amount]) as [total amount],
        sum(case when l.[is fulfilled] = 1 then l.[line amount] else 0 end) as [fulfilled amount],
        string_agg(convert(nvarchar(20), l.[order id]), N',')
            within group (order by l.[order id]) as [order ids]
    from [order lines] as l
    group by l.[customer id]
)

select
    c.[customer id],
    c.[customer name],
    c.[region],
    p.[order lines],
    p.[total amount],
    p.[fulfilled amount],
    iif(p.[total amount] > 0, p.[fulfilled amount] / p.[total amount], null) as [fulfilled share],
    lo.[latest order id],
    lo.[order date] as [latest order date],
    p.[order ids]
from [customers] as c
inner join [per customer] as p
    on p.[customer id] = c.[customer id]
left join [latest order] as lo
    on lo.[customer id] = c.[customer id]
outer apply (
    select top 1 s.[note]
    from [dbo].[customer notes] as s
    where s.[customer id] = c.[customer id]
    order by s.[noted at] desc
) as n
