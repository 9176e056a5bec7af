*
*
ADAMS
1 Main St
*
*
SMITH JOHN
2 Elm
Springfield
*
*
TAYLOR