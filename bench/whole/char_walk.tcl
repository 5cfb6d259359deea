# string index over a text of N characters, one in ten outside Latin-1 (unicode) or none (native).
# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n kind
    set piece [expr {$kind eq "unicode" ? "abcdefgh\u0416j" : "abcdefghij"}]
    set t [string repeat $piece [expr {$n / 10}]]
    set k 0
    set len [string length $t]
    for {set i 0} {$i < $len} {incr i} {
        if {[string index $t $i] eq "j"} {incr k}
    }
    puts $k
}
main $argv
