# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "line number $i\n" }
    set lines [split $t "\n"]
    set s 0
    for {set i $n} {$i >= 1} {incr i -1} { incr s [string length [lindex $lines [expr {$i - 1}]]] }
    puts $s
}
main $argv
