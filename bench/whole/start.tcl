# Nothing but the start and the exit: the part of every other workload that is not its work.
lassign $argv n
puts $n
