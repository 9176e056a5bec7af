 
 
Mrs. Ann Lee
 
 
Dr. Mrs. Jones
