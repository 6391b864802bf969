# Every test file instantiates the same GoogleTest and JSON templates again, which costs more than
# the tests themselves. The targets of the including folder and those below it therefore compile
# their files in batches of up to eight, one translation unit each, which share that work: a third
# less compile time than file by file, while a target's batches still compile side by side (whole
# targets in one unit saved no more and took longer). Only test code is batched: a target that
# compiles the program's own sources turns it off again.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
