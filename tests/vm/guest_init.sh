#!/bin/busybox sh
# The guest's first process: mounts what the programs need, loads the drivers, waits for the
# floppy drive and the USB stick, and gives a shell on the serial console (ttyS0) with a fixed
# terminal type and size. The test reads what it needs from the third serial port (ttyS2).
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
stty -F /dev/ttyS2 raw -echo -onlcr

while read -r module; do
    insmod "/lib/modules/$module.ko" || echo "NOTE insmod $module failed" >/dev/ttyS2
done </lib/modules/order

# USB devices come up a moment after their driver: waited for, up to 60 s of the guest's time.
found=""
for device in fd0 sda; do
    tries=600
    while [ ! -b "/dev/$device" ] && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    [ -b "/dev/$device" ] && found="$found $device"
done
echo "NOTE nvram: $(dd if=/dev/nvram of=/dev/null bs=1 count=1 2>&1 | head -n 1)" >/dev/ttyS2
echo "READY$found" >/dev/ttyS2

export PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 HOME=/tmp ENV=/etc/profile
cd /tmp
exec setsid sh -c 'exec sh -i <>/dev/ttyS0 >&0 2>&1'
