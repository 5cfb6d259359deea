# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n
    set t [string repeat "hay hay hay needle " $n]
    set k 0
    set p 0
    while {[set o [string first "needle" $t $p]] >= 0} { set p [expr {$o + 1}]; incr k }
    puts $k
}
main $argv
