*
*
ADAMS
1 Main St
*
*
BAKER

