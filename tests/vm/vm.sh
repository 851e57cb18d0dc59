# A virtual PC for the drive tests: a Linux guest in qemu, built from Debian's packages, with an
# emulated 1.44M floppy drive (/dev/fd0) and a USB stick (/dev/sda), whose serial console is the
# tmux pane of tests/e2e/lib.sh, so that kova in the guest is driven and read exactly as the
# end-to-end tests drive it on the host. Source lib.sh and sets.sh first, call e2e_init and
# sets_init, then vm_init.
#
#   vm_init                       VM_CACHE (the kernel, kept between runs), VM_WORK; skips only
#                                 where qemu cannot run at all
#   vm_add_file HOST GUEST        HOST goes into the guest as GUEST (before vm_boot)
#   vm_boot FLOPPY USB            builds the initramfs and boots the guest with the image files
#                                 FLOPPY in the floppy drive and USB in the stick
#   vm_monitor COMMAND            one command of qemu's monitor; prints its answer
#   vm_change DRIVE IMAGE [MODE]  puts IMAGE in DRIVE (floppy0 or stick), MODE read-only or
#                                 read-write; waits while the guest keeps the medium locked
#   vm_eject DRIVE                takes the medium out
#   vm_run ID COMMAND             types COMMAND (a line of the shell without double quotes) into
#                                 the guest's shell, as job ID
#   vm_wait_for ID TEXT [SECONDS] waits until TEXT is on the screen; fails at once when job ID
#                                 ends before it
#   vm_wait_end ID [SECONDS]      waits until job ID has ended; prints its exit code
#   vm_stderr ID                  what job ID wrote on standard error
#   vm_fail MESSAGE               e2e_fail with the guest's kernel messages of the last run
#
# The guest's kernel messages go to $VM_WORK/kernel.log (its second serial port), the jobs' exit
# codes and standard error to $VM_WORK/guest.log (the third). Every wait has a timeout, and only
# the qemu and the tmux server started here are ended.

VM_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The modules the guest loads, in this order, each after the modules it depends on (which are
# found and loaded first): the floppy driver, the USB host controller, USB storage with the SCSI
# disk driver, whose CRC-T10DIF needs an implementation of the algorithm, and the CMOS memory.
VM_MODULES=(floppy xhci-pci crct10dif_generic sd_mod usb-storage nvram)
VM_TERM=tmux-256color

vm_init() {
    command -v qemu-system-x86_64 >/dev/null ||
        e2e_skip "qemu-system-x86_64 is not installed (scripts/install-deps installs qemu-system-x86)"
    qemu-system-x86_64 -version >/dev/null 2>&1 || e2e_skip "qemu-system-x86_64 does not run here"
    local tool
    for tool in busybox cpio dpkg-deb apt-get objcopy perl; do
        command -v "$tool" >/dev/null ||
            e2e_fail "$tool is missing (scripts/install-deps installs what the VM test needs)"
    done
    ldd "$(command -v busybox)" >/dev/null 2>&1 &&
        e2e_fail "busybox is not the static one (scripts/install-deps installs busybox-static)"
    VM_CACHE=${KOVA_VM_CACHE:?KOVA_VM_CACHE names the folder that keeps the guest kernel}
    VM_WORK=$E2E_WORK/vm
    mkdir -p "$VM_CACHE" "$VM_WORK/root"
    VM_FILES=()
    trap vm_cleanup EXIT
}

# Ends the qemu started here, if it runs, and the tmux server whose pane it ran in.
vm_stop() {
    local pid deadline=$((SECONDS + 20))
    if [ -f "${VM_WORK:-}/qemu.pid" ] && pid=$(cat "$VM_WORK/qemu.pid") && [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
}

vm_cleanup() {
    vm_stop
    e2e_cleanup
}

vm_fail() {
    if [ -f "${VM_WORK:-}/kernel.log" ]; then
        echo "--- the guest's last kernel messages:" >&2
        tail -n 15 "$VM_WORK/kernel.log" >&2
    fi
    e2e_fail "$@"
}

# The kernel package that linux-image-amd64 depends on, fetched once with apt-get download and
# unpacked into the cache: vmlinuz and the modules the guest loads, with their dependencies.
vm_kernel() {
    local package
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
        sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
    if [ -z "$package" ]; then
        # Without the package lists: the newest kernel fetched before, if any.
        package=$(find "$VM_CACHE" -maxdepth 1 -name 'linux-image-*.deb' -printf '%f\n' |
            sort -V | tail -n 1 | sed 's/_.*//')
        [ -n "$package" ] ||
            e2e_fail "no kernel package: apt-cache names none for linux-image-amd64 (apt-get update)"
    fi
    VM_KERNEL_DIR=$VM_CACHE/$package
    local wanted="${VM_MODULES[*]}"
    if [ -f "$VM_KERNEL_DIR/modules.wanted" ] && [ "$(cat "$VM_KERNEL_DIR/modules.wanted")" = "$wanted" ]; then
        return
    fi
    local deb
    deb=$(find "$VM_CACHE" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
    if [ -z "$deb" ]; then
        echo "fetching $package (once; kept in $VM_CACHE)"
        (cd "$VM_CACHE" && apt-get download -q "$package" >"$VM_CACHE/download.log" 2>&1) ||
            e2e_fail "apt-get download $package failed: $(tail -n 3 "$VM_CACHE/download.log")"
        deb=$(find "$VM_CACHE" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
    fi
    local unpacked=$VM_WORK/kernel-package
    dpkg-deb -x "$deb" "$unpacked" || e2e_fail "dpkg-deb cannot unpack $deb"
    rm -rf "$VM_KERNEL_DIR" "$VM_KERNEL_DIR.new"
    mkdir -p "$VM_KERNEL_DIR.new/modules"
    cp "$unpacked"/boot/vmlinuz-* "$VM_KERNEL_DIR.new/vmlinuz"
    vm_resolve_modules "$unpacked" "$VM_KERNEL_DIR.new/modules"
    echo "$wanted" >"$VM_KERNEL_DIR.new/modules.wanted"
    mv "$VM_KERNEL_DIR.new" "$VM_KERNEL_DIR"
    rm -rf "$unpacked"
}

# The modules of VM_MODULES from the unpacked package ROOT, each after its dependencies (read
# from the module's .modinfo section), copied to OUT with the order of loading in OUT/order.
vm_resolve_modules() {
    local root=$1 out=$2
    declare -A file_of=() loaded=()
    local path name
    while IFS= read -r path; do
        name=$(basename "$path" .ko)
        file_of[${name//-/_}]=$path
    done < <(find "$root"/lib/modules -name '*.ko')
    : >"$out/order"
    vm_load_module() {
        local module=${1//-/_} dependency
        [ -z "${loaded[$module]:-}" ] || return 0
        [ -n "${file_of[$module]:-}" ] || e2e_fail "the kernel package has no module $1"
        loaded[$module]=1
        for dependency in $(objcopy -O binary --only-section=.modinfo "${file_of[$module]}" \
            /dev/stdout | tr '\0' '\n' | sed -n 's/^depends=//p' | tr ',' ' '); do
            vm_load_module "$dependency"
        done
        cp "${file_of[$module]}" "$out/$module.ko"
        echo "$module" >>"$out/order"
    }
    for name in "${VM_MODULES[@]}"; do
        vm_load_module "$name"
    done
}

vm_add_file() {
    VM_FILES+=("$1" "$2")
}

# Copies the program PATH into the guest tree with every library ldd lists and the loader.
vm_add_program() {
    local program=$1 target=$2 library
    mkdir -p "$VM_WORK/root$(dirname "$target")"
    objcopy --strip-debug "$program" "$VM_WORK/root$target"
    for library in $(ldd "$program" | grep -o '/[^ ]*'); do
        [ -e "$VM_WORK/root$library" ] && continue
        mkdir -p "$VM_WORK/root$(dirname "$library")"
        cp -L "$library" "$VM_WORK/root$library"
    done
}

vm_initramfs() {
    local root=$VM_WORK/root
    mkdir -p "$root"/{bin,dev,proc,sys,tmp,etc,lib/modules,usr/share/terminfo}
    cp "$(command -v busybox)" "$root/bin/busybox"
    cp "$VM_KERNEL_DIR"/modules/* "$root/lib/modules/"
    vm_add_program "$KOVA" /usr/bin/kova
    vm_add_program "$KOVATOOL" /usr/bin/kovatool
    local directory
    for directory in /etc/terminfo /lib/terminfo /usr/share/terminfo; do
        if [ -f "$directory/${VM_TERM:0:1}/$VM_TERM" ]; then
            mkdir -p "$root/usr/share/terminfo/${VM_TERM:0:1}"
            cp "$directory/${VM_TERM:0:1}/$VM_TERM" "$root/usr/share/terminfo/${VM_TERM:0:1}/"
            break
        fi
    done
    [ -d "$root/usr/share/terminfo/${VM_TERM:0:1}" ] || e2e_fail "no terminfo entry $VM_TERM here"
    # A UTF-8 locale, so that kova draws its frames as it does in the host's tests.
    if [ -d /usr/lib/locale/C.utf8 ]; then
        mkdir -p "$root/usr/lib/locale"
        cp -r /usr/lib/locale/C.utf8 "$root/usr/lib/locale/"
    fi
    cp "$VM_DIR/guest_init.sh" "$root/init"
    cp "$VM_DIR/guest_profile.sh" "$root/etc/profile"
    chmod +x "$root/init"
    local i
    for ((i = 0; i < ${#VM_FILES[@]}; i += 2)); do
        mkdir -p "$root$(dirname "${VM_FILES[i + 1]}")"
        cp -r "${VM_FILES[i]}" "$root${VM_FILES[i + 1]}"
    done
    (cd "$root" && find . | cpio -o -H newc --quiet) >"$VM_WORK/initramfs.cpio" ||
        e2e_fail "cpio cannot pack the guest's files"
}

# Starts qemu in the tmux pane with accelerator ACCEL; waits up to SECONDS for the guest's
# shell, and up to FIRST_LINE_SECONDS for the kernel's first message. False when either did not
# come in time (qemu is then ended).
vm_start() {
    local accel=$1 first_line_seconds=$2 seconds=$3
    local w=$VM_WORK
    vm_stop
    rm -f "$w/qemu.pid" "$w/kernel.log" "$w/guest.log" "$w/monitor.sock"
    : >"$w/guest.log"
    local cpu=qemu64
    [ "$accel" = kvm ] && cpu=host
    local qemu=(qemu-system-x86_64 -accel "$accel" -cpu "$cpu" -m 768 -smp 1 -no-reboot
        -display none -vga none -nodefaults -pidfile "$w/qemu.pid"
        -kernel "$VM_KERNEL_DIR/vmlinuz" -initrd "$w/initramfs.cpio"
        -append "console=ttyS1 loglevel=7 panic=-1 usb-storage.delay_use=0"
        -chardev stdio,id=console,signal=off -serial chardev:console
        -chardev "file,id=kernel,path=$w/kernel.log" -serial chardev:kernel
        -chardev "file,id=guest,path=$w/guest.log" -serial chardev:guest
        -monitor "unix:$w/monitor.sock,server,nowait"
        -global floppy.drive-type=144
        -drive "if=floppy,index=0,format=raw,file=$VM_FLOPPY"
        -device qemu-xhci,id=xhci
        -drive "if=none,id=stick,format=raw,file=$VM_USB"
        -device usb-storage,bus=xhci.0,drive=stick,removable=on)
    # The pane outlives no test, however the test ends (a CTest timeout kills it at once): a
    # watchdog beside qemu ends it once the test's shell is gone, and so the pane and the server.
    local command test_alive="kill -0 $$ 2>/dev/null"
    command="(while $test_alive; do sleep 1; done; kill \$(cat $(printf '%q' "$w/qemu.pid")) \
2>/dev/null) & $(printf '%q ' "${qemu[@]}") 2>$(printf '%q' "$w/qemu.stderr"); \
echo \$? >$(printf '%q' "$w/qemu-$accel.exit"); while $test_alive; do sleep 1; done"
    tmux -L "$E2E_SOCKET" -f "$E2E_WORK/tmux.conf" new-session -d -s kova -x 80 -y 25 \
        -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash -c $(printf '%q' "$command")"
    local deadline=$((SECONDS + seconds)) first_line=$((SECONDS + first_line_seconds))
    until grep -q '^READY' "$w/guest.log" 2>/dev/null; do
        if [ $SECONDS -ge $first_line ] && [ ! -s "$w/kernel.log" ]; then
            deadline=$SECONDS  # the kernel has not started
        fi
        if [ -f "$w/qemu-$accel.exit" ]; then
            vm_fail "qemu ($accel) ended with $(cat "$w/qemu-$accel.exit"): $(cat "$w/qemu.stderr")"
        fi
        if [ $SECONDS -ge $deadline ]; then
            vm_stop
            return 1
        fi
        sleep 0.1
    done
    grep -q '^READY fd0 sda$' "$w/guest.log" ||
        vm_fail "the guest came up without its drives: $(grep '^READY' "$w/guest.log")"
}

vm_boot() {
    VM_FLOPPY=$1 VM_USB=$2
    vm_kernel
    vm_initramfs
    local started=$SECONDS
    # Under KVM this guest may hang in the kernel's decompressor: KVM is tried briefly, then the
    # emulator, which boots in about ten seconds.
    if [ -w /dev/kvm ] && vm_start kvm 5 60; then
        VM_ACCEL=kvm
    elif vm_start tcg 60 180; then
        VM_ACCEL=tcg
    else
        vm_fail "the guest's shell did not come up within 180 s under TCG"
    fi
    echo "guest up under $VM_ACCEL in $((SECONDS - started)) s"
    vm_until_prompt
}

# The guest's shell is at its prompt (guest_profile.sh sets it).
vm_until_prompt() {
    local deadline=$((SECONDS + 30))
    until e2e_screen | grep -q '^guest\$ *$'; do
        [ $SECONDS -lt $deadline ] || vm_fail "the guest's shell shows no prompt"
        sleep 0.1
    done
}

vm_monitor() {
    perl -MIO::Socket::UNIX -e '
        my ($path, $command) = @ARGV;
        local $SIG{ALRM} = sub { die "the monitor did not answer\n" };
        alarm 30;
        my $monitor = IO::Socket::UNIX->new(Peer => $path) or die "monitor: $!\n";
        my $text = "";
        sub until_prompt { my $buffer;
            while ($text !~ /\(qemu\) $/) { sysread($monitor, $buffer, 4096) or die "monitor closed\n";
                $text .= $buffer; } }
        until_prompt();
        $text = "";
        print $monitor "$command\n";
        until_prompt();
        $text =~ s/\e\[[0-9;]*[A-Za-z]//g;
        $text =~ s/\r//g;
        my @lines = split /\n/, $text;
        shift @lines;  # the command, echoed
        pop @lines;    # the next prompt
        print map { "$_\n" } @lines;
    ' "$VM_WORK/monitor.sock" "$1"
}

vm_change() {
    local drive=$1 image=$2 mode=${3:-read-write} answer
    local deadline=$((SECONDS + 10))
    for (( ; ; )); do
        answer=$(vm_monitor "change $drive $image raw $mode") || vm_fail "monitor: $answer"
        [ -z "$answer" ] && return 0
        grep -q "is locked" <<<"$answer" && [ $SECONDS -lt $deadline ] || break
        sleep 0.2
    done
    vm_fail "qemu refused to change the medium in $drive: $answer"
}

vm_eject() {
    local answer
    answer=$(vm_monitor "eject $1")
    [ -z "$answer" ] || vm_fail "qemu refused to eject $1: $answer"
}

vm_run() {
    local id=$1
    shift
    [[ $* != *'"'* ]] || e2e_fail "vm_run: a command with double quotes: $*"
    vm_until_prompt
    e2e_keys -l "run $id \"$*\""
    e2e_keys Enter
}

vm_wait_end() {
    local id=$1 timeout=${2:-60} deadline
    deadline=$((SECONDS + timeout))
    until grep -q "^END $id " "$VM_WORK/guest.log"; do
        [ $SECONDS -lt $deadline ] || vm_fail "job $id did not end within ${timeout}s"
        sleep 0.1
    done
    sed -n "s/^END $id \([0-9]*\).*/\1/p" "$VM_WORK/guest.log" | tail -n 1
}

vm_wait_for() {
    local id=$1 text=$2 timeout=${3:-60} deadline
    deadline=$((SECONDS + timeout))
    until e2e_screen | grep -qF -- "$text"; do
        if grep -q "^END $id " "$VM_WORK/guest.log"; then
            vm_fail "job $id ended with $(vm_wait_end "$id") before '$text' appeared; standard error: $(vm_stderr "$id")"
        fi
        [ $SECONDS -lt $deadline ] || vm_fail "'$text' did not appear within ${timeout}s"
        sleep 0.1
    done
}

vm_stderr() {
    sed -n "s/^STDERR $1 //p" "$VM_WORK/guest.log"
}
