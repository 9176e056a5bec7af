#
#
1
2
3
4
5
6
7
#
A very long hand edited line that goes on well past thirty-nine

x
y
#