# The least ISO C++ standard the queue's sources need, stated here alone: the
# build, its users' targets, the checks and the documents' checks read it.
set(LISTPRIORITYQUEUE_CXX_STANDARD 17)
