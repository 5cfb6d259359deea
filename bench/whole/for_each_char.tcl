# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n kind
    set piece [expr {$kind eq "unicode" ? "abcdefgh\u0416j" : "abcdefghij"}]
    set t [string repeat $piece [expr {$n / 10}]]
    set k 0
    foreach c [split $t ""] { if {$c eq "j"} {incr k} }
    puts $k
}
main $argv
