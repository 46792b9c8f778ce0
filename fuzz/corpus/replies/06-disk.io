[{"path":"/","device":"disk3s1","bytesRead":1000000000,"bytesWritten":500000000}]
