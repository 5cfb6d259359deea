# In a procedure, so that Tcl compiles the loop, as Tcl code is written.
proc main {argv} {
    lassign $argv n dir
    set f [open $dir/in.bin rb]; set d [read $f]; close $f
    set f [open $dir/out.bin wb]; puts -nonewline $f $d; close $f
    puts [string length $d]
}
main $argv
