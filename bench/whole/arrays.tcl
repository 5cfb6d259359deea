# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n
    for {set i 1} {$i <= $n} {incr i} { set a(k$i) $i }
    set s 0
    for {set i 1} {$i <= $n} {incr i} { incr s $a(k$i) }
    puts $s
}
main $argv
