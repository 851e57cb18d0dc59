# Read by the guest's interactive shell (ENV): the console's size, which a serial line does not
# know (and loses when nothing holds it open), the prompt the test waits for, and the test's job
# wrapper.
stty rows 25 cols 80
PS1='guest$ '

# run ID "COMMAND": COMMAND (a line of the shell) on the console, on a cleared screen; then its
# standard error and its exit code go to the test on ttyS2, as "STDERR ID line" and "END ID code".
run() {
    id=$1
    printf '\033[H\033[2J'
    eval "$2" 2>"/tmp/stderr.$id"
    code=$?
    sed "s/^/STDERR $id /" "/tmp/stderr.$id" >/dev/ttyS2
    echo "END $id $code" >/dev/ttyS2
}
