package org.numberzoo.host;

public class HostJniBridge {}
