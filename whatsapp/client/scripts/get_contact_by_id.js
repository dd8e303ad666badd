async (contactId) => window.WWebJS.getContact(contactId)
