# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "ab$i," }
    puts [string length $t]
}
main $argv
