# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n
    set t [string repeat "Hello World, x" $n]
    for {set i 0} {$i < 10} {incr i} {
        set t [string map -nocase {WORLD earth} $t]
        set t [string map -nocase {EARTH world} $t]
    }
    puts [string length $t]
}
main $argv
