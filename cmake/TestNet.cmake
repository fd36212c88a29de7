# The loopback network of this build's tests and benchmarks, 127.X.Y.0/24, taken from the build
# folder: two runs of the suite from two folders (two clones) listen on addresses of their own.
# tests/support/TestLoopback.h hands out its addresses.
string(SHA1 bgate_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${bgate_build_hash}" 0 2 bgate_net_x)
string(SUBSTRING "${bgate_build_hash}" 2 2 bgate_net_y)
math(EXPR bgate_net_x "0x${bgate_net_x} % 254 + 1")
math(EXPR bgate_net_y "0x${bgate_net_y}")
set(BGATE_TEST_NET "127.${bgate_net_x}.${bgate_net_y}.")
