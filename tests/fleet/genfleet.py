#!/usr/bin/env python3
"""Builds a fleet of reports from the project's real reports (tests/fixtures/fleet): the areas of
wine-xp.xml with the machine area of one of the recorded SMBIOS machines, varied per machine and
per snapshot. Files are named as `hxlreport --to` names them.

  genfleet.py OUT --machines N --snapshots K [--seed S] [--start 2026-01-05] [--days 7]
              [--junk-serial-every M] [--no-smbios-every M]
"""
import argparse, datetime, hashlib, os, random, re, sys

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, '..', 'fixtures', 'fleet')

PROGRAMS = [  # (display name without version, publisher, versions)
    ('Mozilla Firefox', '', ['3.0.19', '3.5.19', '3.6.13', '3.6.28']),
    ('Adobe Reader', '', ['7.0.9', '8.1.2', '9.1', '9.5.5']),
    ('WinZip', '', ['8.1', '9.0', '10.0']),
    ('Microsoft Office 2003', '', ['']),
    ('Java(TM) 6 Update', '', ['20', '31', '45']),
    ('7-Zip', '', ['4.65', '9.20']),
    ('VLC media player', '', ['0.9.9', '1.1.11', '2.0.8']),
    ('OpenOffice.org', '', ['2.4', '3.2', '3.4.1']),
    ('Norton AntiVirus 2004', '', ['']),
    ('PuTTY', '', ['0.58', '0.60', '0.62']),
    ('Notepad++', '', ['5.9', '6.1.2']),
    ('WinRAR archiver', '', ['']),
    ('Acrobat Distiller', '', ['5.0', '6.0']),
    ('Symantec pcAnywhere', '', ['10.5', '11.0']),
    ('Lotus Notes', '', ['6.5', '7.0.2']),
    ('SAP GUI for Windows', '', ['6.20', '7.10']),
    ('Crystal Reports', '', ['8.5', '9.0']),
    ('VNC Viewer', '', ['4.1.2', '4.1.3']),
    ('Siemens STEP 7', '', ['5.3', '5.4']),
    ('Borland Database Engine', '', ['5.0', '5.2']),
]
MEMORY_MB = [64, 128, 192, 256, 384, 512, 768, 1024, 2048]
OSES = [('Windows 95 ', 4, 0, 950), ('Windows 98 Second Edition', 4, 10, 2222), ('Windows 2000 Service Pack 4', 5, 0, 2195),
        ('Windows XP Service Pack 2', 5, 1, 2600), ('Windows XP Service Pack 3', 5, 1, 2600), ('Windows Server 2003 Service Pack 2', 5, 2, 3790)]
CPUS = ['Intel(R) Pentium(R) III CPU 800MHz', 'Intel(R) Pentium(R) 4 CPU 2.80GHz', 'AMD Athlon(tm) XP 2000+',
        'Intel(R) Celeron(R) CPU 2.40GHz', 'AMD Athlon(tm) 64 Processor 3200+']


def read(name):
    with open(os.path.join(fixtures, name), 'rb') as f:
        return f.read().decode('latin-1')


BASE = read('wine-xp.xml')
MACHINE_AREAS = [read(n) for n in ('smbios-hp-z600.xml', 'smbios-lenovo-thinkpad-x280.xml', 'smbios-lenovo-thinkcentre-m720s.xml')]


def element(text, name):
    m = re.search(r'<%s classname="[^"]*">\r\n.*?</%s>\r\n' % (name, name), text, re.S)
    return m.group(0) if m else ''


def esc(s):
    return s.replace('&', '&amp;').replace('"', '&quot;').replace("'", '&apos;').replace('>', '&gt;').replace('<', '&lt;')


def data(name, value, typ='string', unit=None):
    u = ' unit="%s"' % unit if unit else ''
    return '<data name="%s" type="%s"%s>%s</data>\r\n' % (esc(name), typ, u, esc(str(value)))


class Machine:
    def __init__(self, i, rnd, args):
        self.i = i
        self.name = 'PC-%05d' % i
        self.uuid = hashlib.md5(('uuid%d-%d' % (args.seed, i)).encode()).hexdigest().upper()
        self.serial = 'CZC%07d' % (i * 7919 % 10000000)
        self.mac = '00:1A:4B:%02X:%02X:%02X' % ((i >> 16) & 255, (i >> 8) & 255, i & 255)
        self.smbios_index = i % len(MACHINE_AREAS)
        if args.junk_serial_every and i % args.junk_serial_every == 0:
            self.serial = 'To Be Filled By O.E.M.'
            self.uuid = '03000200-0400-0500-0006-000700080009'
        self.with_smbios = not (args.no_smbios_every and i % args.no_smbios_every == 0)
        self.memory = rnd.choice(MEMORY_MB)
        self.os = rnd.choice(OSES)
        self.cpu = rnd.choice(CPUS)
        self.capacity = rnd.choice([4, 10, 20, 40, 80]) * 1000 ** 3
        self.free = self.capacity * rnd.uniform(0.02, 0.8)
        self.disk_serial = 'WD-WMA%08d' % (i * 31 % 100000000)
        self.programs = {}
        for name, pub, versions in rnd.sample(PROGRAMS, rnd.randint(4, 12)):
            self.programs[name] = rnd.randrange(len(versions))
        self.uptime = rnd.randint(60, 86400 * 3)

    def evolve(self, rnd, static=False):
        """One snapshot later: programs upgraded, added or removed, free space and uptime moved
        (only the last two when static)."""
        if static:
            self.free = max(0.0, min(self.capacity, self.free + rnd.uniform(-0.05, 0.03) * self.capacity))
            self.uptime = rnd.randint(60, 86400 * 3)
            return
        for name in list(self.programs):
            versions = VERSIONS[name]
            if rnd.random() < 0.1 and self.programs[name] + 1 < len(versions):
                self.programs[name] += 1
        if rnd.random() < 0.1:
            name, _, versions = rnd.choice(PROGRAMS)
            self.programs.setdefault(name, 0)
        if rnd.random() < 0.05 and len(self.programs) > 2:
            del self.programs[rnd.choice(sorted(self.programs))]
        if rnd.random() < 0.02:
            self.disk_serial = 'WD-WMB%08d' % rnd.randrange(100000000)
        self.free = max(0.0, min(self.capacity, self.free + rnd.uniform(-0.05, 0.03) * self.capacity))
        self.uptime = rnd.randint(60, 86400 * 3)

    def report(self):
        osname, major, minor, build = self.os
        soft = ''
        for name in sorted(self.programs):
            versions = VERSIONS[name]
            v = versions[self.programs[name]]
            soft += data(name + (' ' + v if v else ''), 'C:\\WINDOWS\\UNINST.EXE -f"C:\\Program Files\\%s\\uninst.log"' % name)
        values = {
            'NAME': self.name, 'OS': '%s (%d.%d.%d)' % (osname, major, minor, build), 'SERIAL': esc(self.serial),
            'UUID': self.uuid, 'UPTIME': '%d Hours, %d Minutes, %d Seconds.' % (self.uptime // 3600, self.uptime // 60 % 60, self.uptime % 60),
            'CPU': esc(self.cpu), 'MEMORY': str(self.memory << 20), 'MEMFREE': str((self.memory << 20) // 3), 'MAC': self.mac,
            'DISKSERIAL': self.disk_serial, 'CAPACITY': str(self.capacity), 'FREE': str(int(self.free)), 'SOFTWARE': soft,
        }
        parts = template(self.smbios_index if self.with_smbios else -1)
        return ''.join(values[p[1:]] if p.startswith('\x00') else p for p in parts)


VERSIONS = dict((p[0], p[2]) for p in PROGRAMS)
_templates = {}


def template(variant):
    """The report with markers where a machine's values go, split at them (built once per variant)."""
    if variant in _templates:
        return _templates[variant]
    m = lambda name: '\x01' + name + '\x01'
    t = BASE
    t = t.replace('machine="VM"', 'machine="%s"' % m('NAME'), 1)
    t = re.sub(r'os="[^"]*"', 'os="%s"' % m('OS'), t, count=1)
    machine = ''
    if variant >= 0:
        area = MACHINE_AREAS[variant]
        machine = element(area, 'Machine') + element(area, 'SMBIOS') + element(area, 'BIOS')
        machine = re.sub(r'(<section name="System">.*?<data name="Serial" type="string">)[^<]*', r'\g<1>' + m('SERIAL'), machine, count=1, flags=re.S)
        machine = re.sub(r'(<section name="System">.*?<data name="UUID" type="string">)[^<]*', r'\g<1>' + m('UUID'), machine, count=1, flags=re.S)
        machine = machine.replace('<data name="SystemUpTime" type="string"></data>',
                                  '<data name="SystemUpTime" type="string">%s</data>' % m('UPTIME'))
    old = element(t, 'Machine') + element(t, 'SMBIOS') + element(t, 'BIOS')
    t = t.replace(old, machine, 1)
    t = re.sub(r'(<data name="NameString" type="string"[^>]*>)[^<]*', r'\g<1>' + m('CPU'), t, count=1)
    t = re.sub(r'(<data name="PhysicalTotal" type="integer" unit="B">)\d+', r'\g<1>' + m('MEMORY'), t, count=1)
    t = re.sub(r'(<data name="PhysicalFree" type="integer" unit="B">)\d+', r'\g<1>' + m('MEMFREE'), t, count=1)
    t = re.sub(r'(<section name="Adapter_0">\r\n<data name="Name" type="string">)[^<]*(</data>\r\n<data name="PhysicalAddress" type="string">)[^<]*',
               r'\g<1>Realtek RTL8139 Family PCI Fast Ethernet NIC\g<2>' + m('MAC'), t, count=1)
    t = re.sub(r'(<data name="SerialNumber" type="string">)(</data>\r\n<data name="ModelNumber" type="string">)(</data>)',
               r'\g<1>' + m('DISKSERIAL') + r'\g<2>WDC WD400BB-00DEA0\g<3>', t, count=1)
    t = re.sub(r'(<section name="Disk_C">.*?<data name="Capacity" type="integer" unit="B">)\d+', r'\g<1>' + m('CAPACITY'), t, count=1, flags=re.S)
    t = re.sub(r'(<section name="Disk_C">.*?<data name="FreeSpace" type="integer" unit="B">)\d+', r'\g<1>' + m('FREE'), t, count=1, flags=re.S)
    t = t.replace(element(t, 'Software'), '<Software classname="TSoftware">\r\n' + m('SOFTWARE') + '</Software>\r\n', 1)
    parts = []
    for i, p in enumerate(t.split('\x01')):
        parts.append('\x00' + p if i % 2 else p)
    _templates[variant] = parts
    return parts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--machines', type=int, default=10)
    ap.add_argument('--snapshots', type=int, default=3)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--first', type=int, default=1, help='number of the first machine')
    ap.add_argument('--start', default='2026-01-05')
    ap.add_argument('--days', type=float, default=7)
    ap.add_argument('--junk-serial-every', type=int, default=0)
    ap.add_argument('--no-smbios-every', type=int, default=0)
    ap.add_argument('--static-from', type=int, default=0, help='snapshots from this one on change only volatile values')
    ap.add_argument('--split', action='store_true', help='snapshot k of every machine into folder OUT/k')
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    start = datetime.datetime.strptime(args.start, '%Y-%m-%d')
    for i in range(args.first, args.first + args.machines):
        rnd = random.Random(args.seed * 1000003 + i)
        m = Machine(i, rnd, args)
        for k in range(args.snapshots):
            if k:
                m.evolve(rnd, static=bool(args.static_from) and k >= args.static_from)
            when = start + datetime.timedelta(days=args.days * k, seconds=rnd.randint(0, 36000))
            name = '%s_%s.xml' % (m.name, when.strftime('%Y%m%d-%H%M%S'))
            folder = os.path.join(args.out, str(k)) if args.split else args.out
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(m.report().encode('latin-1'))


if __name__ == '__main__':
    main()
