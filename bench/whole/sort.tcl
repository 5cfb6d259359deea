# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n
    set l {}
    for {set i 1} {$i <= $n} {incr i} { lappend l [expr {($i * 7919) % 1000003}] }
    set t [join $l "\n"]
    set s [lsort -integer [split $t "\n"]]
    puts [expr {[lindex $s 0] + [lindex $s end]}]
}
main $argv
